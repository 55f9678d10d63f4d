# The English base translates every text as itself: each message that
# lupdate left unfinished in TS_FILE gets its source as a finished
# translation (for a text with plural forms, both English forms).
file(READ ${TS_FILE} text)
string(REGEX REPLACE
  "<source>([^<]*)</source>\n( *)<translation type=\"unfinished\"></translation>"
  "<source>\\1</source>\n\\2<translation>\\1</translation>" filled "${text}")
string(REGEX REPLACE
  "<source>([^<]*)</source>\n( *)<translation type=\"unfinished\">\n( *)<numerusform></numerusform>\n( *)<numerusform></numerusform>\n( *)</translation>"
  "<source>\\1</source>\n\\2<translation>\n\\3<numerusform>\\1</numerusform>\n\\4<numerusform>\\1</numerusform>\n\\5</translation>"
  filled "${filled}")
if(NOT filled STREQUAL text)
  file(WRITE ${TS_FILE}.tmp "${filled}")
  file(RENAME ${TS_FILE}.tmp ${TS_FILE})
endif()
