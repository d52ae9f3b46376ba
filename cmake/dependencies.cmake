# System libraries, all from Debian packages installed by scripts/install-deps.
find_package(Threads REQUIRED)
set(QV_CORE_DEPS Threads::Threads)
set(QV_CLOB_DEPS)
