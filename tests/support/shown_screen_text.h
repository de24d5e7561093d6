#pragma once
#include <string>

#include "platform/pc_model/pc_adapter.h"

// The characters of one row of the adapter's text screen, without its trailing blanks.
inline std::string row_text(const host::ShownScreen& screen, int row)
{
    std::string text;
    for (int column = 0; column < screen.columns; ++column)
        text += static_cast<char>(screen.cells[2 * (row * screen.columns + column)]);
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}
