#pragma once
#include "platform/Clock.h"

class SteadyClock : public IClock {
public:
    uint32_t NowMs() override;
};
