#pragma once

#include "core/MainDM.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// A temporary program folder with a fresh delivered database in data/, opened by
// a data module as the running program would. AppPaths points at the folder.
class DbTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    Connection& conn() { return dm->conn; }
    QString dir() const { return tmp.path(); }
    QString file(const QString& name) const { return tmp.filePath(name); }

    // Writes a UTF-8 text file into the program folder.
    void writeFile(const QString& name, const QByteArray& bytes) const;
    // The colours 01 黑色, 02 白色 and the sizes M 中号, L 大号 that the bill
    // tests' goods are in.
    void addColorsAndSizes();

    QTemporaryDir tmp;
    std::unique_ptr<TdmMain> dm;
};

// As DbTest, with an operator logged in (OperNo/OperName set).
class LoggedInTest : public DbTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Logs in as another operator, creating it when missing.
    void loginAs(const QString& operno, const QString& opername);
};
