#pragma once
// Plays an AVI clip in a label, centred and looping, as an animation
// control with the auto-play style does once a clip is opened.
#include <QObject>
#include <QTimer>
#include <memory>
#include <string>

#include "ui/avi_reader.h"

class QLabel;

namespace melder {

class AnimationPlayer : public QObject {
    Q_OBJECT
public:
    explicit AnimationPlayer(QLabel* target);
    ~AnimationPlayer() override;

    // Opens the clip and starts playing; false (and nothing shown) when the
    // file is missing or not a clip we can play.
    bool Open(const std::string& path);
    void Stop();

private:
    void ShowFrame();

    QLabel* target_;
    std::unique_ptr<AviClip> clip_;
    std::unique_ptr<AviDecoder> decoder_;
    QTimer timer_;
    size_t frame_ = 0;
};

}  // namespace melder
