# System libraries, all from Debian packages installed by scripts/install-deps.
find_package(Threads REQUIRED)
find_package(Boost 1.81 REQUIRED CONFIG)  # header-only parts: Asio, Beast (tests)
find_package(PkgConfig REQUIRED)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(IDN2 REQUIRED IMPORTED_TARGET libidn2)
pkg_check_modules(OPENSSL REQUIRED IMPORTED_TARGET openssl)
pkg_check_modules(CRYPTOPP REQUIRED IMPORTED_TARGET libcrypto++)

# Asio: no deprecated interfaces, and coroutine support in C++20 mode.
add_library(qv_asio INTERFACE)
target_link_libraries(qv_asio INTERFACE Boost::headers Threads::Threads)
target_compile_definitions(qv_asio INTERFACE BOOST_ASIO_NO_DEPRECATED BOOST_ASIO_HAS_CO_AWAIT)

# OpenSSL: the transport installs its parsed root store into libcurl's TLS contexts.
set(QV_CORE_DEPS qv_asio PkgConfig::CURL PkgConfig::IDN2 PkgConfig::OPENSSL)
set(QV_CLOB_DEPS PkgConfig::OPENSSL PkgConfig::CRYPTOPP)
