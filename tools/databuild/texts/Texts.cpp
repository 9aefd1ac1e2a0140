/*
 * Fetches both plain texts and writes each with its own key, the parameters first; if that write
 * fails, the help text is not written and the result is false.
 */
#include "tools/databuild/DataBuild.h"
#include "tools/databuild/texts/Texts.h"

#include "DataKeys.h"

bool BuildTexts(const std::string& dir)
{
    return WriteText(dir + "/qorvanet.cfg", GameParameterText(), QV_KEY_GAME, true) &&
           WriteText(dir + "/qorvanet.hhh", HelpText(), QV_KEY_HELP, false);
}
