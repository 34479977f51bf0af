/*
 * The inherited Save and Load leave the file position untouched and report success, so a component
 * without saved state never stops a load.
 */
#include "Game/Objects/Data.h"

#include "Foundation/Log.h"

namespace VQ::OBJ
{

bool Data::Save(plat::File&)
{
    return true;
}

bool Data::Load(plat::File&)
{
    return true;
}

void LogShouldNeverGetCalled(const char* className, const char* operation)
{
    QF::LogLine(QF::kLogObject, QF::kLogWarning)
        << className << "::" << operation << " should never get called.";
}

} // namespace VQ::OBJ
