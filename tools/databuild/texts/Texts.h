#pragma once
// The builder's texts; BuildTexts writes them enciphered.

#include <string>

// Plain text of qorvanet.cfg (configuration text).
std::string GameParameterText();

// Plain text of qorvanet.hhh (mark-up language).
std::string HelpText();
