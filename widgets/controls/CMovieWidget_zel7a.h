// A label that plays one of several animations found under a folder. The
// animations are loaded, one QMovie per file name, at the first playback
// after the list or the folder changed.
#pragma once

#include "widgets/widgets_export.h"

#include <QLabel>
#include <QStringList>
#include <memory>
#include <vector>

class QMovie;

class ZEL7A_WIDGETS_EXPORT CMovieWidget_zel7a : public QLabel {
    Q_OBJECT
    Q_PROPERTY(QString imageFileNameList READ imageFileNameList WRITE setImageFileNameList)
public:
    CMovieWidget_zel7a(QWidget* parent, const char* name);
    ~CMovieWidget_zel7a() override;

    QString imageFileNameList() const { return m_files.join(u';'); }
    QString pathPrefix() const { return m_prefix; }
    int currentMovie() const { return m_current; }
    int loadedMovies() const { return int(m_movies.size()); }
    QMovie* shownMovie() const;
    QSize sizeHint() const override { return {530, 37}; }

public slots:
    void setImageFileNameList(const QString& text);
    void setPathPrefix(const QString& prefix);
    void toggleMovie(bool second);
    void playBackSpeed(bool fast);
    void setCurrentMovie(int index);
    void forceMoviePlayback();

private:
    void dropMovies();

    int m_current = -1;
    QStringList m_files;
    QString m_prefix;
    std::vector<std::unique_ptr<QMovie>> m_movies;
};
