# One build policy that every target of ours links.
add_library(pellago_policy INTERFACE)
target_compile_features(pellago_policy INTERFACE cxx_std_20)
target_compile_options(pellago_policy INTERFACE -Wall -Wextra -Werror)
target_compile_definitions(pellago_policy INTERFACE
  QT_NO_CAST_FROM_ASCII
  QT_NO_CAST_TO_ASCII
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_USE_QSTRINGBUILDER
  QT_DISABLE_DEPRECATED_BEFORE=0x060400)
