#pragma once
// The Qt port's handle of a control's view: its widget.
class QWidget;
using TNativeView = QWidget*;
