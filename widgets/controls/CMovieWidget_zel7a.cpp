/*
 * Turns a semicolon-separated file list, a folder and an index into an animation running on the
 * label. A change to any of them ends in forceMoviePlayback, which builds movies only while none
 * are loaded and the prefix is set, so list and prefix may arrive in either order.
 */
#include "widgets/controls/CMovieWidget_zel7a.h"

#include <QMovie>

CMovieWidget_zel7a::CMovieWidget_zel7a(QWidget* parent, const char* name) : QLabel(parent) {
    if (name)
        setObjectName(QLatin1String(name));
}

CMovieWidget_zel7a::~CMovieWidget_zel7a() {
    // m_movies is destroyed before the QLabel base, so the label lets go first.
    setMovie(nullptr);
}

QMovie* CMovieWidget_zel7a::shownMovie() const {
    // Indexes are stored unchecked: with two files, 2 gives null here until a longer list loads.
    return m_current >= 0 && m_current < int(m_movies.size()) ? m_movies[size_t(m_current)].get() : nullptr;
}

void CMovieWidget_zel7a::dropMovies() {
    setMovie(nullptr);
    m_movies.clear();
}

void CMovieWidget_zel7a::setImageFileNameList(const QString& text) {
    // Compares with the rejoined list, so "a;;b", kept as "a;b", reloads when set again.
    if (text == imageFileNameList())
        return;
    m_files = text.split(u';', Qt::SkipEmptyParts);
    dropMovies();
    forceMoviePlayback();
}

void CMovieWidget_zel7a::setPathPrefix(const QString& prefix) {
    if (prefix == m_prefix)
        return;
    m_prefix = prefix;
    dropMovies();
    forceMoviePlayback();
}

void CMovieWidget_zel7a::setCurrentMovie(int index) {
    if (index == m_current)
        return;
    m_current = index;
    forceMoviePlayback();
}

void CMovieWidget_zel7a::toggleMovie(bool second) {
    const int index = second ? 1 : 0;
    if (index == m_current)
        return;
    m_current = index;
    forceMoviePlayback();
}

void CMovieWidget_zel7a::playBackSpeed(bool fast) {
    for (const auto& movie : m_movies)
        movie->setSpeed(fast ? 100 : 50);
}

void CMovieWidget_zel7a::forceMoviePlayback() {
    if (m_movies.empty() && !m_prefix.isEmpty()) {
        for (const QString& file : std::as_const(m_files)) {
            auto movie = std::make_unique<QMovie>(QStringLiteral("%1/%2").arg(m_prefix, file));
            m_movies.push_back(std::move(movie));
        }
    }
    QMovie* movie = shownMovie();
    if (!movie)
        return;
    setMovie(movie);
    // frameRect is valid only once a frame is decoded.
    movie->jumpToFrame(0);
    if (movie->frameRect().isValid())
        resize(movie->frameRect().size());
    // start() does nothing on a running movie.
    movie->stop();
    movie->start();
}
