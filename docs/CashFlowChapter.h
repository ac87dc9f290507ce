#pragma once

#include <QString>

#include <utility>
#include <vector>

namespace orvanta::doc {

// The values of the cash-flow chapter, by name (cf.*): the plant's story in numbers, its table
// and file as the window and 保存 write them, and the results of 計　算 as the core gives them.
std::vector<std::pair<QString, QString>> CashFlowChapterValues();

}  // namespace orvanta::doc
