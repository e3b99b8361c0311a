/*
 * Keeps one shared copy of each built-in picture, keyed by its resource number. Each accessor made
 * by the macro at the end calls cached with its number. Under the mutex, cached returns a picture
 * already loaded, or else loads it through the source given to setSource, or from the compiled-in
 * resources when no source is set. textureNumber maps a document's texture numbers 1..22 onto
 * those accessors.
 */
#include "core/builtinpictures.h"

#include "platform/errors.h"

#include <QFile>
#include <map>
#include <mutex>

namespace BuiltinPictures {

namespace {

Source g_source;
// operator[] in cached adds an empty entry the first time a number is asked for; an entry left
// empty by a failed load is simply loaded again on the next call.
std::map<int, Picture> g_caches;
// Documents may be read on worker threads, which ask for notfound and the
// textures too.
std::mutex g_mutex;

// Throws NilObjectException only when the resource folder itself is absent, which sets that case
// apart from a single picture that is missing or cannot be decoded; that case gives none. For
// number 178 the path is ":/pictures/178.png".
Picture fromResources(int number)
{
    const QString path = QStringLiteral(":/pictures/%1.png").arg(number);
    if (!QFile::exists(QStringLiteral(":/pictures")))
        throw NilObjectException("application resources cannot be reached");
    QImage image(path);
    if (image.isNull())
        return {};
    return std::make_shared<QImage>(std::move(image));
}

} // namespace

// One cache per accessor: the first successful load is kept; a failed one is
// not, so the next call asks the resources again.
Picture cached(int number)
{
    // The lock is held across the load, so two threads asking for one number load it only once. A
    // source must not call back into cached, setSource or clearCaches, because std::mutex is not
    // recursive.
    std::lock_guard lock(g_mutex);
    Picture &cache = g_caches[number];
    if (cache)
        return cache;
    // If the source throws, the assignment never happens: the entry stays empty and lock_guard
    // releases the mutex as the exception leaves.
    cache = g_source ? g_source(number) : fromResources(number);
    return cache;
}

void setSource(Source source)
{
    std::lock_guard lock(g_mutex);
    g_source = std::move(source);
}

void clearCaches()
{
    std::lock_guard lock(g_mutex);
    g_caches.clear();
}

// Texture numbers are not resource numbers: 1-3 are the woods, 4-11 the marbles, 12-16 cls, 17-20
// the rocks, 21 patch and 22 pyramid, so texture 12 reads resource 179.
Picture textureNumber(int n)
{
    switch (n) {
    case 1: return wood1();
    case 2: return wood2();
    case 3: return wood3();
    case 4: return marble1();
    case 5: return marble2();
    case 6: return marble3();
    case 7: return marble4();
    case 8: return marble5();
    case 9: return marble6();
    case 10: return marble7();
    case 11: return marble8();
    case 12: return cls1();
    case 13: return cls2();
    case 14: return cls3();
    case 15: return cls4();
    case 16: return cls5();
    case 17: return rock1();
    case 18: return rock2();
    case 19: return rock3();
    case 20: return rock4();
    case 21: return patch();
    case 22: return pyramid();
    default: return {};
    }
}

} // namespace BuiltinPictures

// Each accessor is defined at global scope, outside the namespace, which is where the header
// declares them.
#define ZELLARO_PICTURE(name, number) \
    Picture name() { return BuiltinPictures::cached(number); }

ZELLARO_PICTURE(bita, 168)
ZELLARO_PICTURE(busa, 169)
ZELLARO_PICTURE(ico1, 170)
ZELLARO_PICTURE(ico2, 171)
ZELLARO_PICTURE(ico3, 172)
ZELLARO_PICTURE(ico4, 173)
ZELLARO_PICTURE(ico5, 174)
ZELLARO_PICTURE(ico6, 175)
ZELLARO_PICTURE(icona, 176)
ZELLARO_PICTURE(notfound, 178)
ZELLARO_PICTURE(cls1, 179)
ZELLARO_PICTURE(cls2, 180)
ZELLARO_PICTURE(cls3, 181)
ZELLARO_PICTURE(cls4, 182)
ZELLARO_PICTURE(cls5, 183)
ZELLARO_PICTURE(marble1, 184)
ZELLARO_PICTURE(marble2, 185)
ZELLARO_PICTURE(marble3, 186)
ZELLARO_PICTURE(marble4, 187)
ZELLARO_PICTURE(marble5, 188)
ZELLARO_PICTURE(marble6, 189)
ZELLARO_PICTURE(marble7, 190)
ZELLARO_PICTURE(marble8, 191)
ZELLARO_PICTURE(patch, 192)
ZELLARO_PICTURE(pyramid, 193)
ZELLARO_PICTURE(rock1, 194)
ZELLARO_PICTURE(rock2, 195)
ZELLARO_PICTURE(rock3, 196)
ZELLARO_PICTURE(rock4, 197)
ZELLARO_PICTURE(wood1, 198)
ZELLARO_PICTURE(wood2, 199)
ZELLARO_PICTURE(wood3, 200)
ZELLARO_PICTURE(forma3, 201)
ZELLARO_PICTURE(forma2, 202)
ZELLARO_PICTURE(forma1, 203)
