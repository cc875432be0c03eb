#include "engine/EngineLogging.h"

Q_LOGGING_CATEGORY(lcEngineAssets, "pelorin.engine.assets")
Q_LOGGING_CATEGORY(lcEngineDisplay, "pelorin.engine.display")
Q_LOGGING_CATEGORY(lcEngineSkeleton, "pelorin.scene.skeleton")
Q_LOGGING_CATEGORY(lcEngineParticles, "pelorin.scene.particles")
Q_LOGGING_CATEGORY(lcEngineAudio, "pelorin.audio")
Q_LOGGING_CATEGORY(lcEngineUi, "pelorin.engine.ui")
