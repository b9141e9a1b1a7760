#pragma once
// Receives the URLs that QDesktopServices would hand to the desktop, for
// the schemes given, while it lives.
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <initializer_list>
#include <vector>

namespace melder::test {

class UrlCatcher : public QObject {
    Q_OBJECT
public:
    explicit UrlCatcher(std::initializer_list<const char*> schemes);
    ~UrlCatcher() override;

    std::vector<QUrl> opened;

public slots:
    void Open(const QUrl& url);

private:
    QStringList schemes_;
};

}  // namespace melder::test
