#pragma once
#include "game/Scripts/Obstacle/ObstacleBase.h"

// A trap with no behaviour of its own: it hurts through its contact volume alone.
class Obstacle : public ObstacleBase {};
