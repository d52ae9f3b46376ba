# Embeds data/ca-bundle.pem into qv_core as a generated source, so TLS
# verification never depends on files present on the user's machine.
set(QV_CA_BUNDLE_PEM ${PROJECT_SOURCE_DIR}/data/ca-bundle.pem)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${QV_CA_BUNDLE_PEM} ${PROJECT_SOURCE_DIR}/cmake/ca_bundle.cpp.in)
file(READ ${QV_CA_BUNDLE_PEM} QV_CA_BUNDLE_TEXT)
configure_file(${PROJECT_SOURCE_DIR}/cmake/ca_bundle.cpp.in
  ${PROJECT_BINARY_DIR}/generated/ca_bundle.cpp @ONLY)
get_target_property(_qv_core_type qv_core TYPE)
if(_qv_core_type STREQUAL "STATIC_LIBRARY")
  target_sources(qv_core PRIVATE ${PROJECT_BINARY_DIR}/generated/ca_bundle.cpp)
endif()
