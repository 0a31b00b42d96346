#include "documents/LineGoods.h"

#include <gtest/gtest.h>

namespace {

// The key a code is kept under is the code in lower case, whatever it holds.
TEST(ShownGoodsKey, IsTheCodeInLowerCase)
{
    const QString cases[] = {
        QString(),
        QStringLiteral(""),
        QStringLiteral("a01"),
        QStringLiteral("A01"),
        QStringLiteral("K0110370104"),
        QStringLiteral("x' OR '1'='1"),
        QStringLiteral("@[`{Zz"),
        QStringLiteral("ÉCRU-01"),
        QStringLiteral("外套A"),
        QStringLiteral("ＡＢ１"),
        QStringLiteral("ΣΑΚΟΣ"),
    };
    for (const QString& code : cases) {
        SCOPED_TRACE(code.toStdString());
        const QString key = shownGoodsKey(code);
        EXPECT_EQ(key, code.toLower());
        EXPECT_EQ(key.isNull(), code.toLower().isNull());
    }
}

}  // namespace
