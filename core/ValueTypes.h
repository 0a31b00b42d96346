#pragma once

#include <QMetaType>

// Which value types count as numbers: for binding, sorting and the grid alike.
inline bool isWholeNumberType(int typeId)
{
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

inline bool isNumberType(int typeId)
{
    return typeId == QMetaType::Double || typeId == QMetaType::Float || isWholeNumberType(typeId);
}
