#pragma once

// Also brings the readable QString printers of the test suite.
#include "common/LogCapture.h"

#include <QAbstractItemModel>
#include <QAbstractItemModelTester>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kelda::test {

// Every Qt warning while a test runs (a model tester's finding, a QML warning or error) fails that test.
class QtWarningsFail : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Takes the warnings so far, which then no longer fail the test.
    static QStringList takeWarnings();
};

// A model under QAbstractItemModelTester for the whole test, its findings reported as warnings.
template <typename Model> struct Tested {
    template <typename... Args>
    explicit Tested(Args&&... args) : model(std::forward<Args>(args)...), tester(&model, Mode::Warning) {}
    using Mode = QAbstractItemModelTester::FailureReportingMode;
    Model model;
    QAbstractItemModelTester tester;
};

// The structure changes and data changes that models announce, in order, as short texts:
// "changed <first>-<last>", "changed <row> [roles]" with explicit roles when asked, "inserted
// <first>-<last>", "removed <first>-<last>", "reset". A prefix tells several models apart.
class ChangeLog {
public:
    void watch(QAbstractItemModel& model, const std::string& prefix = {}, bool withRoles = false);
    std::vector<std::string> take();
    const std::vector<std::string>& events() const { return m_events; }

private:
    std::vector<std::string> m_events;
    std::vector<std::unique_ptr<QObject>> m_contexts;
};

} // namespace kelda::test
