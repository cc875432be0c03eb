#include "utils/Logging.h"

Q_LOGGING_CATEGORY(lcStartup, "pelorin.startup")
Q_LOGGING_CATEGORY(lcConfig, "pelorin.config")
Q_LOGGING_CATEGORY(lcDb, "pelorin.db")
Q_LOGGING_CATEGORY(lcApi, "pelorin.api")
Q_LOGGING_CATEGORY(lcDownload, "pelorin.download")
Q_LOGGING_CATEGORY(lcInstall, "pelorin.install")
Q_LOGGING_CATEGORY(lcStore, "pelorin.store")
Q_LOGGING_CATEGORY(lcServices, "pelorin.services")
Q_LOGGING_CATEGORY(lcPlayer, "pelorin.player")
Q_LOGGING_CATEGORY(lcUi, "pelorin.ui")
