#pragma once
#include <gtest/gtest.h>

#include "platform/PixelRows.h"

inline const char* RowCodeName(RowCode code)
{
    switch (code) {
    case RowCode::kPlain: return "plain row code";
    case RowCode::kSsse3: return "SSSE3 row code";
    case RowCode::kAvx2: return "AVX2 row code";
    }
    return "?";
}

// Runs body once with each instruction set of the row loops that this processor runs, from
// the plainest, and leaves the best in use. A failure names the set.
template <class Body> void ForEachRowCode(Body body)
{
    for (int c = 0; c <= static_cast<int>(BestRowCode()); ++c) {
        const RowCode code = UseRowCode(static_cast<RowCode>(c));
        SCOPED_TRACE(RowCodeName(code));
        body();
    }
    UseRowCode(BestRowCode());
}
