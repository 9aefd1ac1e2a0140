#pragma once
#include "platform/MessageBox.h"

class SdlMessageBox : public IMessageBox {
public:
    int Show(const char* caption, const char* text) override;
    // SDL shows the box in a child process of its own: ending the program would leave it up.
    void CloseFromSignal() override;
};
