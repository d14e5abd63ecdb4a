# The npm module's functions (an ES module) as a plain script for the page,
# which then needs no module loading and runs opened from disk too: the
# same text with its `export` words taken off, inside a function whose
# result is the global DorvelFunctions.
#   cmake -DINPUT=functions.js -DOUTPUT=functions_page.js -P classic_script.cmake
file(READ ${INPUT} text)
string(REGEX REPLACE "(^|\n)export " "\\1" text "${text}")
file(WRITE ${OUTPUT}
     "// functions.js as a plain script: DorvelFunctions is {attach, loadFailed, api}.\n"
     "'use strict';\n"
     "var DorvelFunctions = (() => {\n${text}\nreturn {attach, loadFailed, api};\n})();\n")
