#pragma once
// Every test runs in a fresh temporary prefix: PAYMORA_PREFIX points at it for the
// test's lifetime and the login state is emptied.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace testserver { class Database; }

class TestPrefix {
public:
    TestPrefix();
    ~TestPrefix();
    QString path() const { return m_dir.path(); }
    // Host path of a file under the prefix, e.g. host("c/Paymora/ini").
    QString host(const QString& rel) const { return m_dir.path() + QLatin1Char('/') + rel; }
private:
    QTemporaryDir m_dir;
    QByteArray m_old;
    bool m_hadOld;
    std::unique_ptr<testserver::Database> m_server;   // the server backend's test database
};

class PrefixTest : public ::testing::Test {
protected:
    TestPrefix prefix;
};

QByteArray readHostFile(const QString& hostPath);
void writeHostFile(const QString& hostPath, const QByteArray& bytes);
