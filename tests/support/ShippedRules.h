#pragma once

// The shipped data folder's rules, read once per test program, for tests that play whole matches.

#include <memory>
#include <string>

#include <IL/il.h>

#include "app/RulesData.h"

inline const RulesData& shippedRules()
{
    static const std::unique_ptr<RulesData> data = [] {
        ilInit();
        return RulesData::load(std::string(KELVO_SOURCE_DIR) + "/data");
    }();
    return *data;
}
