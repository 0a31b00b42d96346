#pragma once

#include "TfrmCodeNameList.h"

// "品牌设置": the brand list edited in place.
class TfrmBrand : public TfrmCodeNameList {
    Q_OBJECT
public:
    explicit TfrmBrand(QWidget* parent = nullptr);
};
