/*
 * Plays the game's effects and its song in the browser. WebSound is a thin C++ shell whose calls
 * go to JavaScript functions sharing one state object, Module.webAudio, which web_audio_init
 * creates and the others rely on. An effect is read and decoded into an entry kept by path, and
 * each play adds a voice under the caller's id, which starts at once or when decoding ends. The
 * song uses a separate audio element, and flags for wanted, held and paused decide together
 * whether it may sound. installWebSound connects the backend and the file lookup to the sound
 * player.
 */
#include "WebSound.h"

#include <emscripten.h>

#include <memory>
#include <string>

#include "engine/FileUtils.h"
#include "engine/SoundPlayer.h"
#include "engine/platform/PlatformSound.h"

namespace eng::web {

namespace {

// The page's side: one object on Module holds the context, the decoded effects, the voices and the
// song. The context is made at the first touch, as browsers require.
// clang-format off
EM_JS(void, web_audio_init, (), {
    if (Module.webAudio) return;
    const A = Module.webAudio = {
        ctx: null, effects: new Map(), voices: new Map(), music: null, musicUrl: null,
        musicWanted: false, musicHeld: false, musicVolume: 1, paused: false
    };
    A.readFile = function(path) {
        // FS.readFile throws when the file cannot be read; callers test for null instead.
        try { return FS.readFile(path); } catch (e) { return null; }
    };
    A.decode = function(path, entry) {
        // Without a context the entry stays "wanted", and unlock comes back for it once the
        // context exists. The state test also keeps an entry from being decoded twice.
        if (!A.ctx || entry.state !== "wanted") return;
        const bytes = A.readFile(path);
        if (!bytes) {
            entry.state = "failed";
            console.log("web sound: " + path + ": cannot be read");
            return;
        }
        entry.state = "decoding";
        // The bytes may be a view into a larger buffer, so just their range is cut out. The copy
        // matters too, since decodeAudioData takes over the buffer it is given.
        A.ctx.decodeAudioData(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength))
            .then(function(buffer) {
                entry.buffer = buffer;
                entry.state = "ready";
                // The list is emptied before the starts run, so each waiting play is started once.
                const waiting = entry.waiting;
                entry.waiting = [];
                waiting.forEach(function(start) { start(); });
            }, function(error) {
                // A failed entry stays in the map, so later plays of this path return 0 without
                // reading the file again, until the effect is unloaded.
                entry.state = "failed";
                entry.waiting = [];
                console.log("web sound: " + path + ": not decoded (" + error + ")");
            });
    };
    A.want = function(path) {
        // An entry goes from "wanted" to "decoding" and then to "ready" or "failed". Asking again
        // for a known path returns the same entry, whatever its state.
        let entry = A.effects.get(path);
        if (!entry) {
            entry = { state: "wanted", buffer: null, waiting: [] };
            A.effects.set(path, entry);
            A.decode(path, entry);
        }
        return entry;
    };
    A.stopOne = function(id) {
        const voice = A.voices.get(id);
        if (!voice) return;
        // The flag reaches a voice whose effect is still being decoded: its start sees it and does
        // nothing. A voice already sounding has a source, which is stopped below.
        voice.stopped = true;
        A.voices.delete(id);
        if (voice.source) { try { voice.source.stop(); } catch (e) {} }
    };
    A.playMusicNow = function() {
        // The song sounds only if it is loaded, wanted, not held and not paused, and the context
        // exists. Callers change their flag first and then call this, so no single resume can
        // override another reason for silence.
        if (A.music && A.musicWanted && !A.musicHeld && !A.paused && A.ctx) {
            A.music.play().catch(function(error) {
                // Not yet allowed, or a newer song took its place; the next touch tries again.
                if (error && error.name !== "AbortError") console.log("web sound: the song waits (" + error.name + ")");
            });
        }
    };
    A.unlock = function() {
        // The listeners stay installed, so this runs at later touches as well. The context is made
        // once, and effects requested before it existed are decoded then.
        if (!A.ctx) {
            const Context = window.AudioContext || window.webkitAudioContext;
            if (!Context) return;
            A.ctx = new Context();
            A.effects.forEach(function(entry, path) { A.decode(path, entry); });
        }
        // A touch must not wake the sound while the game has paused everything;
        // web_audio_pause_all resumes the context later.
        if (A.ctx.state === "suspended" && !A.paused) A.ctx.resume();
        A.playMusicNow();
        const page = (window.toyworkshop = window.toyworkshop || {});
        page.soundStarted = true;
        // The page's hook is called at each of these events, not just the first, so it has to
        // tolerate repeats.
        if (page.onSoundStarted) page.onSoundStarted();
    };
    ["touchend", "mousedown", "keydown"].forEach(function(type) {
        // Capturing on the window lets the listener see the event before an element further down
        // can stop it.
        window.addEventListener(type, A.unlock, { capture: true, passive: true });
    });
});
// clang-format on

// clang-format off
EM_JS(int, web_audio_play_effect, (int id, const char* pathPtr, int loop, float pitch, float pan, float gain), {
    const A = Module.webAudio;
    const path = UTF8ToString(pathPtr);
    const entry = A.want(path);
    if (entry.state === "failed") return 0;
    if (!A.ctx) return 1;  // before the first touch: silent
    const voice = { source: null, path: path, stopped: false };
    A.voices.set(id, voice);
    const start = function() {
        // Decoding may have taken a while: the voice may have been stopped, or its id given to a
        // newer voice.
        if (voice.stopped || A.voices.get(id) !== voice) return;
        // A buffer source can be started only once, so each play builds its own chain: source,
        // panner where the browser has one, gain, then output. Without a panner the pan is
        // ignored.
        const source = A.ctx.createBufferSource();
        source.buffer = entry.buffer;
        source.loop = !!loop;
        source.playbackRate.value = pitch;
        let node = source;
        if (A.ctx.createStereoPanner) {
            const panner = A.ctx.createStereoPanner();
            panner.pan.value = pan;
            node.connect(panner);
            node = panner;
        }
        const level = A.ctx.createGain();
        level.gain.value = gain;
        node.connect(level);
        level.connect(A.ctx.destination);
        // The voice is compared as well as the id, so the end of an old sound does not remove a
        // newer one that uses the same id.
        source.onended = function() { if (A.voices.get(id) === voice) A.voices.delete(id); };
        voice.source = source;
        source.start();
    };
    if (entry.state === "ready") start(); else entry.waiting.push(start);
    return 1;
});
// clang-format on

// clang-format off
EM_JS(void, web_audio_stop_effect, (int id), { Module.webAudio.stopOne(id); });
// clang-format on

// clang-format off
EM_JS(void, web_audio_stop_all_effects, (), {
    const A = Module.webAudio;
    Array.from(A.voices.keys()).forEach(function(id) { A.stopOne(id); });
});
// clang-format on

// clang-format off
EM_JS(int, web_audio_effect_playing, (int id), { return Module.webAudio.voices.has(id) ? 1 : 0; });
// clang-format on

// clang-format off
EM_JS(int, web_audio_preload_effect, (const char* pathPtr), {
    return Module.webAudio.want(UTF8ToString(pathPtr)).state === "failed" ? 0 : 1;
});
// clang-format on

// clang-format off
EM_JS(void, web_audio_unload_effect, (const char* pathPtr), {
    const A = Module.webAudio;
    const path = UTF8ToString(pathPtr);
    A.voices.forEach(function(voice, id) { if (voice.path === path) A.stopOne(id); });
    A.effects.delete(path);
});
// clang-format on

// clang-format off
EM_JS(int, web_audio_play_music, (const char* pathPtr, int loop), {
    const A = Module.webAudio;
    const path = UTF8ToString(pathPtr);
    const bytes = A.readFile(path);
    if (!bytes) return 0;
    if (!A.music) A.music = new Audio();
    if (A.musicUrl) URL.revokeObjectURL(A.musicUrl);
    A.musicUrl = URL.createObjectURL(new Blob([bytes], { type: "audio/mpeg" }));
    A.music.src = A.musicUrl;
    A.music.loop = !!loop;
    A.music.volume = A.musicVolume;
    A.musicWanted = true;
    A.musicHeld = false;
    A.playMusicNow();
    return 1;
});
// clang-format on

// clang-format off
EM_JS(void, web_audio_stop_music, (int release), {
    const A = Module.webAudio;
    A.musicWanted = false;
    if (!A.music) return;
    A.music.pause();
    if (release && A.musicUrl) {
        // Dropping the source and calling load makes the element let go of the song before its URL
        // is revoked. Clearing musicUrl keeps the next song from revoking it again.
        A.music.removeAttribute("src");
        A.music.load();
        URL.revokeObjectURL(A.musicUrl);
        A.musicUrl = null;
    } else {
        // Without a release the song stays loaded and is only rewound.
        A.music.currentTime = 0;
    }
});
// clang-format on

// clang-format off
EM_JS(void, web_audio_hold_music, (int held), {
    const A = Module.webAudio;
    A.musicHeld = !!held;
    if (!A.music) return;
    if (held) A.music.pause(); else A.playMusicNow();
});
// clang-format on

// clang-format off
EM_JS(void, web_audio_music_volume, (float volume), {
    const A = Module.webAudio;
    A.musicVolume = Math.min(Math.max(volume, 0), 1);
    if (A.music) A.music.volume = A.musicVolume;
});
// clang-format on

// clang-format off
EM_JS(void, web_audio_pause_all, (int paused), {
    const A = Module.webAudio;
    A.paused = !!paused;
    if (paused) {
        // Suspending the context freezes the effects where they are. The song does not pass
        // through the context, so it is paused separately.
        if (A.ctx) A.ctx.suspend();
        if (A.music) A.music.pause();
    } else {
        if (A.ctx) A.ctx.resume();
        // The song comes back only if it is still wanted and the game is not holding it.
        A.playMusicNow();
    }
});
// clang-format on

class WebSound final : public PlatformSound {
public:
    // The shared state has to exist before any other call here; a second WebSound would find it
    // and leave it as it is.
    WebSound() { web_audio_init(); }

    // Nothing is loaded ahead; the song's file is read when playMusic is called.
    bool preloadMusic(const std::string& path) override { return !path.empty(); }

    bool playMusic(const std::string& path, bool loop) override {
        // An unreadable file returns before anything changes, so a song already playing goes on
        // and the flag keeps its value.
        if (!web_audio_play_music(path.c_str(), loop ? 1 : 0)) {
            return false;
        }
        _musicPlaying = true;
        return true;
    }

    void stopMusic(bool release) override {
        _musicPlaying = false;
        web_audio_stop_music(release ? 1 : 0);
    }
    // Holding the song is separate from pauseAll, so resumeAll does not restart a song the game
    // paused by itself.
    void pauseMusic() override { web_audio_hold_music(1); }
    void resumeMusic() override { web_audio_hold_music(0); }
    void setMusicVolume(float volume) override { web_audio_music_volume(volume); }
    bool isMusicPlaying() const override { return _musicPlaying; }

    // True means not failed so far: before the first touch, or during decoding, the outcome is
    // still open.
    bool preloadEffect(const std::string& path) override {
        return web_audio_preload_effect(path.c_str()) != 0;
    }

    // Voices using this path are stopped before the decoded effect is forgotten; the next use
    // decodes it afresh.
    void unloadEffect(const std::string& path) override { web_audio_unload_effect(path.c_str()); }

    // Before the first touch this returns true but records no voice, so isEffectPlaying answers
    // false for that id and the effect is not played later.
    bool playEffect(uint32_t id, const std::string& path, bool loop, float pitch, float pan,
                    float gain) override {
        return web_audio_play_effect(static_cast<int>(id), path.c_str(), loop ? 1 : 0, pitch, pan, gain) != 0;
    }

    void stopEffect(uint32_t id) override { web_audio_stop_effect(static_cast<int>(id)); }
    void stopAllEffects() override { web_audio_stop_all_effects(); }
    bool isEffectPlaying(uint32_t id) const override {
        return web_audio_effect_playing(static_cast<int>(id)) != 0;
    }

    void pauseAll() override { web_audio_pause_all(1); }
    void resumeAll() override { web_audio_pause_all(0); }

private:
    // Records what the game asked for, not what is heard: it stays true while the song is held or
    // waits for a touch.
    bool _musicPlaying = false;
};

}  // namespace

std::string resolveSoundFile(const std::string& file) {
    FileUtils* files = FileUtils::getInstance();
    std::string path = files->fullPathForFilename(file);
    const std::string ogg = ".ogg";
    // The .mp3 is tried only when the named file is not found. For "hit.ogg" the last 4 of 7
    // characters match, "hit" is kept and "hit.mp3" is looked up. The size test rejects a bare
    // ".ogg" and keeps the subtraction from wrapping around.
    if (path.empty() && file.size() > ogg.size() &&
        file.compare(file.size() - ogg.size(), ogg.size(), ogg) == 0) {
        path = files->fullPathForFilename(file.substr(0, file.size() - ogg.size()) + ".mp3");
    }
    return path;
}

void installWebSound() {
    SoundPlayer* player = SoundPlayer::getInstance();
    player->setPathResolver(resolveSoundFile);
    player->setBackend(std::make_unique<WebSound>());
}

}  // namespace eng::web
