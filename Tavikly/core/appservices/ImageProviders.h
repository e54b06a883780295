// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>
#include <vector>

class QQmlImageProviderBase;

/*!
 * \brief The QML image providers the feature packages contribute ("image://<name>/…").
 *
 * A package adds its providers while it initialises; the application installs one of each on
 * its QML engine, which owns what `make` gives. Main thread only.
 */
class ImageProviders
{
public:
    struct Provider {
        QString name;
        //! A new provider, for the engine to own.
        std::function<QQmlImageProviderBase *()> make;
    };

    //! Adds the provider \a name; one added earlier under that name gives way to it.
    void add(const QString &name, std::function<QQmlImageProviderBase *()> make)
    {
        std::erase_if(m_providers, [&](const Provider &kept) { return kept.name == name; });
        m_providers.push_back({name, std::move(make)});
    }

    [[nodiscard]] const std::vector<Provider> &providers() const { return m_providers; }

private:
    std::vector<Provider> m_providers;
};
