// Whether this Windows program runs under Wine.
#pragma once

bool RunningUnderWine();
