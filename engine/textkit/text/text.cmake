# Tests of the foundation's text utilities, lexer, expression evaluator and
# templates (engine/foundation/text), kept with the text kit they grew in.
if(BUILD_TESTING)
  add_executable(engine_textkit_text_tests
    tests/text_utils_test.cpp
    tests/lexer_expression_test.cpp
    tests/templates_object_test.cpp)
  target_link_libraries(engine_textkit_text_tests PRIVATE zem_foundation_text)
  zem_add_gtest(engine_textkit_text_tests PREFIX engine.textkit.text.)
endif()
