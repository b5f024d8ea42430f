// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include "ui/headless.h"

template <class F>
auto run_field(F f) -> decltype(f()) {
    try {
        return f();
    } catch (const ScriptDone&) {
        ADD_FAILURE() << "the field was still waiting for input when the script ran out";
    }
    return decltype(f()){};
}
