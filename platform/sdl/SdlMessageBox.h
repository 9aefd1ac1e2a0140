#pragma once
#include "platform/MessageBox.h"

class SdlMessageBox : public IMessageBox {
public:
    int Show(const char* caption, const char* text) override;
};
