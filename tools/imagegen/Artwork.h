#pragma once

#include "Canvas.h"

// The editor's six pictures, drawn procedurally at their final pixel sizes.
Canvas paintBackground();   // 1920 x 1392, the editor at twice its size
Canvas paintLogo();         // 592 x 380
Canvas paintPlateOff();     // 612 x 225
Canvas paintPlateOn();      // 631 x 225
Canvas paintKnob();         // 630 x 630
Canvas paintSliderThumb();  // 599 x 603
