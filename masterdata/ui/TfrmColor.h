#pragma once

#include "TfrmCodeNameList.h"

// "颜色设置": the colors list edited in place.
class TfrmColor : public TfrmCodeNameList {
    Q_OBJECT
public:
    explicit TfrmColor(QWidget* parent = nullptr);
};
