# The engine's JSON tree: nodes and conversions, documents, text printer
# and parser, binary form, keyed containers.
zem_engine_library(zem_foundation_json
  text_map.cpp
  json_node.cpp
  json_printer.cpp
  json_parser.cpp
  json_binary.cpp
  json_document.cpp)
target_link_libraries(zem_foundation_json PUBLIC zem_foundation_text)

if(BUILD_TESTING)
  add_executable(engine_foundation_json_tests
    tests/json_node_test.cpp
    tests/json_text_test.cpp
    tests/json_binary_test.cpp
    tests/json_document_test.cpp)
  target_link_libraries(engine_foundation_json_tests PRIVATE zem_foundation_json)
  zem_add_gtest(engine_foundation_json_tests PREFIX engine.foundation.json.)
endif()
