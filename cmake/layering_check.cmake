# Fails when the configure step listed a breach of the layering
# (cmake/layering.cmake), naming each.
file(READ ${LIST} breaches)
if(NOT breaches STREQUAL "")
  message(FATAL_ERROR "The layering is not kept:\n${breaches}")
endif()
