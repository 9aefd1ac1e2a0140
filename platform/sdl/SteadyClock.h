/*
 * A clock whose constructor must run before its readings are used.
 */
#pragma once
#include "platform/Clock.h"

class SteadyClock : public IClock {
public:
    SteadyClock();
    uint32_t NowMs() override;
};
