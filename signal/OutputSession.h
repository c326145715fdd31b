#pragma once

#include <QtGlobal>

namespace mirelda::signal {

// The streams of one output, numbered: every start from silence begins a session and every
// stop ends it, so whatever an older stream still reports, from a thread of its own and
// later, is stale and dropped. A session reports one failure at most. Kept under the
// output's own lock.
class OutputSession {
public:
    quint64 current() const { return m_current; }
    bool isCurrent(quint64 session) const { return session == m_current; }

    quint64 begin() {
        m_reported = false;
        return ++m_current;
    }
    void end() { ++m_current; }

    // Whether a failure of `session` is news: the current session's first only.
    bool claimReport(quint64 session) {
        if (session != m_current || m_reported)
            return false;
        m_reported = true;
        return true;
    }

private:
    quint64 m_current = 0;
    bool m_reported = false;
};

} // namespace mirelda::signal
