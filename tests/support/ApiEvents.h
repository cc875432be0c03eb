#pragma once

#include "core/API.h"
#include "support/EventLog.h"

// The request channel's events.
inline const Event NoInternet = &API::noInternet;
inline const Event LoginSuccess = &API::loginSuccess;
inline const Event LoginFailure = &API::loginFailure;
inline const Event ForceUpdate = &API::forceUpdate;
inline const Event ChartSuccess = &API::chartSuccess;
inline const Event ItemInfoSuccess = &API::itemInfoSuccess;
