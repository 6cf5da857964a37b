# Text utilities, lexer and size texts, expression evaluator, templates.
zem_engine_library(zem_textkit_text
  text_utils.cpp
  text_utils_win32.cpp
  utf8.cpp
  lexer.cpp
  expression.cpp
  templates.cpp)

if(BUILD_TESTING)
  add_executable(engine_textkit_text_tests
    tests/text_utils_test.cpp
    tests/lexer_expression_test.cpp
    tests/templates_object_test.cpp)
  target_link_libraries(engine_textkit_text_tests PRIVATE zem_textkit_text)
  zem_add_gtest(engine_textkit_text_tests PREFIX engine.textkit.text.)
endif()
