#pragma once
// The enumerations that travel with the workers' calls. The motion
// controller's axes, focus speed tables and magnifications are the library's
// own (ZHMotorControl.h); these add what the program names itself.

#include "ZHMotorControl.h"

#include <QMetaType>

// Passed to the engine as a plain int; 0 until the first analysis request.
enum ZH_FiberType { ZH_FiberSingle = 1, ZH_FiberArray = 2 };

// The axial-light channel a caller names (callers pass 1); the motor worker
// only logs it, the driver always drives channel 1.
enum ZH_LightAxis { ZH_LightAxis1 = 1, ZH_LightAxis2 = 2 };

Q_DECLARE_METATYPE(ZH_FiberType)
Q_DECLARE_METATYPE(ZH_MotorMagnification)
Q_DECLARE_METATYPE(ZH_MotorIndex)
Q_DECLARE_METATYPE(ZH_FocusSpeedIndex)
Q_DECLARE_METATYPE(ZH_LightAxis)
