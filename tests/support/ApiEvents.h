#pragma once

#include "core/API.h"
#include "support/EventLog.h"

// The request channel's events. Its response handlers share their names with three of them.
inline const Event NoInternet = &API::noInternet;
inline const Event LoginSuccess = qOverload<>(&API::loginSuccess);
inline const Event LoginFailure = &API::loginFailure;
inline const Event ForceUpdate = &API::forceUpdate;
inline const Event ChartSuccess = qOverload<>(&API::chartSuccess);
inline const Event ItemInfoSuccess = qOverload<const QString &>(&API::itemInfoSuccess);
