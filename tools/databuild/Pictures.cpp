#include "tools/databuild/DataBuild.h"

bool BuildPictures(const std::string&)
{
    return true;
}

bool WriteContactSheet(const std::string&, const std::string&)
{
    return true;
}
