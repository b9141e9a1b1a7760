/*
 * Opens an AVI clip as an AviClip with an AviDecoder and shows its frames centred in the label. A
 * QTimer advances the frame number in a loop.
 */
#include "ui/animation_player.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>

namespace melder {

AnimationPlayer::AnimationPlayer(QLabel* target) : QObject(target), target_(target) {
    connect(&timer_, &QTimer::timeout, this, [this] {
        frame_ = (frame_ + 1) % clip_->frameCount();
        ShowFrame();
    });
}

AnimationPlayer::~AnimationPlayer() = default;

bool AnimationPlayer::Open(const std::string& path) {
    Stop();
    auto clip = AviClip::Load(path);
    if (!clip) return false;
    clip_ = std::make_unique<AviClip>(std::move(*clip));
    decoder_ = std::make_unique<AviDecoder>(*clip_);
    frame_ = 0;
    target_->setAlignment(Qt::AlignCenter);
    ShowFrame();
    if (clip_->frameCount() > 1) {
        // Frame time in milliseconds, at least 10: 66666 µs gives 66 ms, and 5000 µs gives 10.
        const uint32_t ms = std::max<uint32_t>(10, clip_->microSecondsPerFrame() / 1000);
        timer_.start(static_cast<int>(ms));
    }
    return true;
}

void AnimationPlayer::Stop() {
    timer_.stop();
    // The decoder holds a reference to the clip, so it must be destroyed first.
    decoder_.reset();
    clip_.reset();
    target_->clear();
}

void AnimationPlayer::ShowFrame() {
    const std::vector<uint32_t>& pixels = decoder_->Frame(frame_);
    const QImage image(reinterpret_cast<const uchar*>(pixels.data()), clip_->width(), clip_->height(),
                       clip_->width() * 4, QImage::Format_RGB32);
    // The QImage only wraps the decoder's buffer, which the next frame overwrites, so the pixmap
    // is made from a copy.
    target_->setPixmap(QPixmap::fromImage(image.copy()));
}

}  // namespace melder
