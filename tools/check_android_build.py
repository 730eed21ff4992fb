#!/usr/bin/python3
"""Check that the Android build (proj.android-studio) is complete and consistent with the sources.

    check_android_build.py --root REPO [--resources DIR]    check the tree; exit 1 on any problem
    check_android_build.py --root REPO --self-check         plant mistakes in a copy, expect each caught

What is checked (none of it needs the Android SDK):
- the Gradle files: one app module, the plugin, the application id, SDK levels and ABIs that fit
  together, .ogg/.mp3 packed uncompressed, the native build pointing at an existing CMake file, and
  the assets coming from the content builder's output (or a given Resources folder);
- the manifest: the launcher activity exists as Java source, portrait only;
- the Android CMake: every source of the engine core, the Android backend, the GLES 2 renderer and
  the game (Classes/) is built, nothing that does not exist is listed, no desktop-only backend
  (sdl2, headless, curl, template) is built;
- the Java side: every class, static method and native method the C++ code names exists in the Java
  sources with that package and JNI signature;
- the assets (with --resources): every file the game loads is in the tree the app packs;
- the store's rules: target and compile SDK 36 or more (with the plugin that supports them), NDK r28
  or later or the 16 KB page-size flag, the launcher exported, cleartext traffic off, no location,
  advertising-id, phone-state or Wi-Fi-state permission, appCategory "game", the back callback
  registered (the system's back goes to the game), keep rules for every class native code calls,
  and the README naming bundleRelease.
"""

import argparse
import glob
import os
import re
import shutil
import sys
import tempfile

sys.path.append(os.path.join(os.path.dirname(os.path.abspath(__file__)), "content"))
import toyconfig  # noqa: E402

APP_ID = "com.quorvel.toyworkshop"
# The store's floor for new apps and updates, and the plugin that first supports it.
MIN_TARGET_SDK = 36
MIN_PLUGIN = (8, 9, 1)
PAGE_SIZE_FLAG = "-Wl,-z,max-page-size=16384"
# Permissions a children's game must not ask for (the store's families rules).
FORBIDDEN_PERMISSIONS = re.compile(r"LOCATION|AD_ID|PHONE_STATE|PHONE_NUMBERS|WIFI_STATE")
KNOWN_ABIS = {"armeabi-v7a", "arm64-v8a", "x86", "x86_64"}
DESKTOP_BACKENDS = ("sdl2", "headless", "curl", "template")
# Folders whose every source the app must build.
BUILT_FOLDERS = ("engine/src", "engine/platform/android", "engine/platform/gles2", "Classes",
                 "proj.android-studio/app/jni")
SOURCE_EXT = (".cpp", ".c", ".cc")


def read(path):
    try:
        with open(path, encoding="utf-8") as f:
            return f.read()
    except OSError as e:
        return None


class Checker:
    def __init__(self, root, resources=None):
        self.root = os.path.abspath(root)
        self.app = os.path.join(self.root, "proj.android-studio")
        self.resources = resources
        self.problems = []

    def fail(self, where, reason):
        self.problems.append("%s: %s" % (where, reason))

    def rel(self, path):
        return os.path.relpath(path, self.root)

    def text(self, relpath):
        t = read(os.path.join(self.root, relpath))
        if t is None:
            self.fail(relpath, "missing")
        return t

    # --- Gradle ----------------------------------------------------------------------------------

    def check_gradle(self):
        settings = self.text("proj.android-studio/settings.gradle")
        if settings is not None and not re.search(r"include\s+['\"]:app['\"]", settings):
            self.fail("proj.android-studio/settings.gradle", "does not include the ':app' module")
        top = self.text("proj.android-studio/build.gradle")
        if top is not None and not re.search(r"id\s+'com\.android\.application'\s+version\s+'[\d.]+'", top):
            self.fail("proj.android-studio/build.gradle", "does not declare the Android plugin with a version")
        self.text("proj.android-studio/gradle.properties")
        g = self.text("proj.android-studio/app/build.gradle")
        if g is None:
            return
        where = "proj.android-studio/app/build.gradle"
        for key in ("applicationId", "namespace"):
            m = re.search(r"\b%s\s+['\"]([\w.]+)['\"]" % key, g)
            if not m or m.group(1) != APP_ID:
                self.fail(where, "%s is %s, not %s" % (key, m.group(1) if m else "missing", APP_ID))
        levels = {}
        for key in ("minSdk", "targetSdk", "compileSdk"):
            m = re.search(r"\b%s\s+(\d+)" % key, g)
            if not m:
                self.fail(where, "%s is missing" % key)
            else:
                levels[key] = int(m.group(1))
        abis = set()
        m = re.search(r"abiFilters\s+([^\n]+)", g)
        if m:
            abis = set(re.findall(r"['\"]([\w-]+)['\"]", m.group(1)))
        if not abis:
            self.fail(where, "no abiFilters")
        for abi in sorted(abis - KNOWN_ABIS):
            self.fail(where, "abiFilters names an unknown ABI %s" % abi)
        if abis and "arm64-v8a" not in abis:
            self.fail(where, "abiFilters lacks arm64-v8a (64-bit phones)")
        if len(levels) == 3:
            if not levels["minSdk"] <= levels["targetSdk"] <= levels["compileSdk"]:
                self.fail(where, "SDK levels out of order: minSdk %(minSdk)d, targetSdk %(targetSdk)d, "
                                 "compileSdk %(compileSdk)d" % levels)
            # 64-bit ABIs exist from Android 5.0 (API 21) on, and the NDK used supports nothing older.
            if levels["minSdk"] < 21:
                self.fail(where, "minSdk %d is below 21, the lowest level for %s and the NDK"
                          % (levels["minSdk"], ", ".join(sorted(abis)) or "the ABIs"))
        m = re.search(r"ndkVersion\s+['\"](\d+)\.[\d.]+['\"]", g)
        if not m:
            self.fail(where, "ndkVersion is missing")
        elif int(m.group(1)) < 23:
            self.fail(where, "ndkVersion %s is older than r23 (C++20 with std::filesystem)" % m.group(1))
        m = re.search(r"noCompress\s+([^\n]+)", g)
        kept = set(re.findall(r"['\"](\w+)['\"]", m.group(1))) if m else set()
        for ext in ("ogg", "mp3"):
            if ext not in kept:
                self.fail(where, "noCompress lacks %s: the sound players stream sounds from the package" % ext)
        m = re.search(r"externalNativeBuild\s*\{\s*cmake\s*\{\s*path\s+['\"]([^'\"]+)['\"]", g)
        if not m:
            self.fail(where, "no externalNativeBuild cmake path")
        else:
            cmake = os.path.normpath(os.path.join(self.app, "app", m.group(1)))
            if not os.path.isfile(cmake):
                self.fail(where, "the native build's CMake file %s does not exist" % m.group(1))
            self.cmake_file = cmake
            v = re.search(r"cmake\s*\{\s*path[^}]*version\s+['\"]([\d.]+)['\"]", g)
            mini = re.search(r"cmake_minimum_required\(VERSION\s+([\d.]+)\)", read(cmake) or "")
            if v and mini and tuple(map(int, v.group(1).split("."))) < tuple(map(int, mini.group(1).split("."))):
                self.fail(where, "CMake %s is older than the %s the native build requires"
                          % (v.group(1), mini.group(1)))
        self.check_assets_wiring(where, g)

    def check_assets_wiring(self, where, g):
        # The packed assets are the content builder's output folder, or a Resources folder given.
        task = re.search(r"tasks\.register\('(\w+)',\s*(\w+)\)\s*\{(.*?)\n\s*\}", g, re.S)
        ok = False
        if task:
            body = task.group(3)
            out = re.search(r"outputDir\.set\((.+)\)", body)
            cls = re.search(r"class\s+%s\b.*?\{(.*?)\n\}" % task.group(2), g, re.S)
            runs_builder = cls and "content/build_content.py" in cls.group(1) and "'--out', outputDir" in cls.group(1)
            added = re.search(r"assets\??\.addGeneratedSourceDirectory\(\s*\w+\s*,\s*\{\s*it\.outputDir\s*\}\s*\)", g)
            ok = bool(out and runs_builder and added)
        given = re.search(r"assets\.srcDirs\s*=\s*\[file\(givenResources\)\]", g)
        if not ok:
            self.fail(where, "the assets are not the output of tools/content/build_content.py "
                             "(a task running it with --out outputDir, added with addGeneratedSourceDirectory)")
        if not given:
            self.fail(where, "-PtoyResources does not set the assets folder")

    # --- manifest and Java -------------------------------------------------------------------------

    def check_manifest(self):
        where = "proj.android-studio/app/src/main/AndroidManifest.xml"
        m = self.text(where)
        if m is None:
            return
        pkg = re.search(r'\bpackage="([\w.]+)"', m)
        if pkg and pkg.group(1) != APP_ID:
            self.fail(where, "package %s differs from the application id" % pkg.group(1))
        activities = re.findall(r"<activity\b(.*?)>", m, re.S)
        if not activities:
            self.fail(where, "no activity")
        for attrs in activities:
            name = re.search(r'android:name="([\w.]+)"', attrs)
            orient = re.search(r'android:screenOrientation="(\w+)"', attrs)
            if not orient or orient.group(1) not in ("portrait", "sensorPortrait", "userPortrait"):
                self.fail(where, "activity %s is not portrait only (screenOrientation=%s)"
                          % (name.group(1) if name else "?", orient.group(1) if orient else "unset"))
            if name:
                cls = APP_ID + name.group(1) if name.group(1).startswith(".") else name.group(1)
                if self.java_class(cls) is None:
                    self.fail(where, "the activity class %s has no Java source" % cls)
        if "android.intent.category.LAUNCHER" not in m:
            self.fail(where, "no launcher activity")
        if 'android:name="android.permission.INTERNET"' not in m:
            self.fail(where, "no INTERNET permission (the message picture comes over HTTPS)")

    def java_class(self, dotted):
        path = os.path.join(self.app, "app/src/main/java", *dotted.split(".")) + ".java"
        text = read(path)
        if text is None:
            return None
        pkg = re.search(r"^package\s+([\w.]+);", text, re.M)
        if not pkg or pkg.group(1) != dotted.rsplit(".", 1)[0]:
            self.fail(self.rel(path), "declares package %s, not %s"
                      % (pkg.group(1) if pkg else "none", dotted.rsplit(".", 1)[0]))
        return text

    @staticmethod
    def jni_type(java_type):
        java_type = java_type.strip()
        dims = java_type.count("[]")
        base = java_type.replace("[]", "").strip()
        prim = {"boolean": "Z", "byte": "B", "char": "C", "short": "S", "int": "I", "long": "J",
                "float": "F", "double": "D", "void": "V"}
        if base in prim:
            code = prim[base]
        else:
            full = {"String": "java/lang/String", "Object": "java/lang/Object"}.get(base, base.replace(".", "/"))
            code = "L%s;" % full
        return "[" * dims + code

    def java_methods(self, text):
        """name -> list of (JNI signature, is static, is native) of the methods a Java source declares."""
        methods = {}
        decl = re.compile(r"^\s*((?:(?:public|private|protected|static|native|final|synchronized)\s+)+)"
                          r"([\w.\[\]]+)\s+(\w+)\s*\(([^)]*)\)", re.M)
        for mods, ret, name, params in decl.findall(text):
            types = []
            for p in filter(None, (x.strip() for x in params.split(","))):
                p = re.sub(r"^final\s+", "", p)
                types.append(self.jni_type(p.rsplit(None, 1)[0]))
            sig = "(%s)%s" % ("".join(types), self.jni_type(ret))
            methods.setdefault(name, []).append((sig, "static" in mods.split(), "native" in mods.split()))
        return methods

    def native_sources(self):
        files = []
        for d in ("engine/platform/android", "proj.android-studio/app/jni"):
            for path in sorted(glob.glob(os.path.join(self.root, d, "*.[ch]*"))):
                files.append(path)
        return files

    def check_java_bridge(self):
        texts = {p: read(p) or "" for p in self.native_sources()}
        consts = {}
        for t in texts.values():
            for name, value in re.findall(r"constexpr\s+const\s+char\s*\*\s*(?:const\s+)?(\w+)\s*=\s*\"([^\"]*)\"", t):
                consts[name] = value
        resolve = lambda token: token.strip('"') if token.startswith('"') else consts.get(token)
        c_types = {"jboolean": "Z", "jint": "I", "jlong": "J", "jfloat": "F", "jdouble": "D", "void": "V",
                   "jstring": "Ljava/lang/String;", "jobject": "Ljava/lang/Object;"}
        for path, t in texts.items():
            where = self.rel(path)
            # Static methods called through the bridge.
            for cls_tok, name_tok, sig_tok in re.findall(
                    r"getStaticMethodInfo\(\s*\w+\s*,\s*(\"[^\"]*\"|\w+)\s*,\s*(\"[^\"]*\"|\w+)\s*,\s*(\"[^\"]*\"|\w+)\s*\)", t):
                cls, name, sig = resolve(cls_tok), resolve(name_tok), resolve(sig_tok)
                if None in (cls, name, sig):
                    self.fail(where, "cannot resolve the bridge call (%s, %s, %s)" % (cls_tok, name_tok, sig_tok))
                    continue
                self.expect_method(where, cls.replace("/", "."), name, sig, native=False)
            # Natives bound by RegisterNatives: the class is the one looked up in the same function.
            for name, sig in re.findall(r"\{\s*const_cast<char\s*\*>\(\"(\w+)\"\)\s*,\s*const_cast<char\s*\*>\(\"([^\"]+)\"\)", t):
                owner = re.search(r"k\w*Class\b", t)
                cls = consts.get(owner.group(0)) if owner else None
                if not cls:
                    self.fail(where, "RegisterNatives of %s: no class constant in the file" % name)
                    continue
                self.expect_method(where, cls, name, sig, native=True)
            # Exported entry points: Java_<package>_<Class>_<method>(JNIEnv*, jclass, ...).
            for ret, mangled, params in re.findall(r"JNIEXPORT\s+(\w+)\s+JNICALL\s+Java_(\w+)\s*\(([^)]*)\)", t):
                parts = mangled.split("_")
                cls, name = ".".join(parts[:-1]), parts[-1]
                args = [a.strip() for a in params.split(",")][2:]
                sig = "(%s)%s" % ("".join(c_types.get(a.split()[0], "?") for a in args), c_types.get(ret, "?"))
                self.expect_method(where, cls, name, sig, native=True, loose_objects=True)

    def expect_method(self, where, cls, name, sig, native, loose_objects=False):
        self.called_classes = getattr(self, "called_classes", set()) | {cls}
        text = self.java_class(cls)
        if text is None:
            self.fail(where, "names the Java class %s, which has no source" % cls)
            return
        found = self.java_methods(text).get(name, [])
        for jsig, static, is_native in found:
            # A jobject of an exported entry point stands for any class but String (a jstring).
            got = re.sub(r"L(?!java/lang/String;)[\w/]+;", "Ljava/lang/Object;", jsig) if loose_objects else jsig
            if got == sig and static and is_native == native:
                return
        self.fail(where, "expects %s %s.%s%s in Java; found %s"
                  % ("static native" if native else "static", cls, name, sig,
                     ", ".join("%s%s" % (name, s) for s, _, _ in found) or "no such method"))

    # --- CMake -------------------------------------------------------------------------------------

    def cmake_sources(self, path, env, seen):
        """The source files the CMake file at `path` builds (ANDROID set), following add_subdirectory."""
        text = read(path)
        if text is None:
            self.fail(self.rel(path), "missing")
            return []
        text = re.sub(r"#[^\n]*", "", text)
        env = dict(env, CMAKE_CURRENT_SOURCE_DIR=os.path.dirname(path))
        sources = []
        calls = re.findall(r"(\w+)\s*\(((?:[^()]|\([^()]*\))*)\)", text)
        skipping = []  # if/else nesting: True while the branch is not taken

        def expand(s):
            return re.sub(r"\$\{(\w+)\}", lambda m: env.get(m.group(1), ""), s)

        for cmd, args in calls:
            cmd = cmd.lower()
            words = args.split()
            if cmd == "if":
                cond = args.strip()
                taken = {"ANDROID": True, "NOT ANDROID": False}.get(cond, True)
                skipping.append(not taken)
                continue
            if cmd == "else":
                if skipping:
                    skipping[-1] = not skipping[-1]
                continue
            if cmd == "endif":
                if skipping:
                    skipping.pop()
                continue
            if any(skipping):
                continue
            if cmd == "return":
                break
            if cmd == "get_filename_component" and len(words) >= 3:
                env[words[0]] = os.path.normpath(expand(words[1]))
            elif cmd == "set" and words:
                env[words[0]] = ";".join(expand(w) for w in words[1:])
            elif cmd == "file" and words and words[0] in ("GLOB", "GLOB_RECURSE"):
                found = []
                for pattern in words[2:]:
                    if pattern == "CONFIGURE_DEPENDS":
                        continue
                    pattern = expand(pattern)
                    if words[0] == "GLOB_RECURSE":
                        d, pat = os.path.split(pattern)
                        found += glob.glob(os.path.join(d, "**", pat), recursive=True)
                    else:
                        found += glob.glob(pattern)
                env[words[1]] = ";".join(sorted(found))
            elif cmd == "add_library" and len(words) >= 2:
                for w in words[1:]:
                    for item in expand(w).split(";"):
                        if item.endswith(SOURCE_EXT):
                            full = item if os.path.isabs(item) else os.path.join(env["CMAKE_CURRENT_SOURCE_DIR"], item)
                            sources.append(os.path.normpath(full))
            elif cmd == "add_subdirectory" and words:
                sub = expand(words[0])
                sub = sub if os.path.isabs(sub) else os.path.join(env["CMAKE_CURRENT_SOURCE_DIR"], sub)
                sub_file = os.path.normpath(os.path.join(sub, "CMakeLists.txt"))
                if sub_file in seen:
                    continue
                seen.add(sub_file)
                sources += self.cmake_sources(sub_file, env, seen)
        return sources

    def check_cmake(self):
        cmake = getattr(self, "cmake_file", os.path.join(self.app, "app/jni/CMakeLists.txt"))
        built = self.cmake_sources(cmake, {}, {cmake})
        where = self.rel(cmake)
        built_rel = set()
        for path in built:
            r = self.rel(path)
            if not os.path.isfile(path):
                self.fail(where, "builds %s, which does not exist" % r)
                continue
            if r.startswith(".."):
                continue  # fetched third-party sources live outside the repository
            built_rel.add(r)
        for r in sorted(built_rel):
            parts = r.split("/")
            if r.startswith("proj.linux/") or r.startswith("tests/"):
                self.fail(where, "builds %s, which is not part of the app" % r)
            elif len(parts) > 2 and parts[:2] == ["engine", "platform"] and parts[2] in DESKTOP_BACKENDS:
                self.fail(where, "builds %s of the desktop-only %s backend" % (r, parts[2]))
        for folder in BUILT_FOLDERS:
            for path in glob.glob(os.path.join(self.root, folder, "**", "*"), recursive=True):
                r = self.rel(path)
                if r.endswith(SOURCE_EXT) and r not in built_rel:
                    self.fail(where, "does not build %s" % r)

    # --- assets ------------------------------------------------------------------------------------

    def files_the_game_loads(self):
        names = set()
        for path in glob.glob(os.path.join(self.root, "Classes", "**", "*.*"), recursive=True):
            t = read(path) or ""
            for lit in re.findall(r"\"([\w/.-]+\.(?:plist|ogg|mp3))\"", t):
                if lit.startswith("sounds/") or "/" not in lit:
                    names.add(lit)
            for prefix, ext in re.findall(r"\"(\w+)\"\s*\+\s*Utils::to_string\(i\)\s*\+\s*\"(\.plist)\"", t):
                header = read(os.path.splitext(path)[0] + ".h") or ""
                count = re.search(r"kSheetCount\s*=\s*(\d+)", header)
                for i in range(int(count.group(1)) if count else 1):
                    names.add("%s%d%s" % (prefix, i, ext))
        names = {n for n in names if n not in ("0.plist", "1.plist")}
        try:
            levels = toyconfig.read_toy_list(os.path.join(self.root, "content", "toys", "toys.txt"))
        except (OSError, ValueError) as e:
            self.fail("content/toys/toys.txt", "cannot list the toys' files: %s" % e)
            levels = []
        for level in levels:
            names.update({level + "0.plist", level + "1.plist", "game_config/game_%s.plist" % level})
        return names

    def check_assets(self):
        res = self.resources
        if not res:
            return
        if not os.path.isdir(res):
            print("note: no Resources folder at %s (the content is not built); the asset check is skipped" % res)
            return
        for name in sorted(self.files_the_game_loads()):
            found = [p for p in (os.path.join(res, "sd", name), os.path.join(res, name)) if os.path.isfile(p)]
            if not found:
                self.fail(res, "lacks %s, which the game loads" % name)
            elif name.endswith(".plist") and not name.startswith("game_config/"):
                t = read(found[0]) or ""
                m = re.search(r"<key>textureFileName</key>\s*<string>([^<]+)</string>", t)
                texture = m.group(1) if m else os.path.splitext(os.path.basename(name))[0] + ".png"
                if not os.path.isfile(os.path.join(os.path.dirname(found[0]), texture)):
                    self.fail(res, "lacks %s, the texture of %s" % (texture, name))

    def check_readme(self):
        t = self.text("proj.android-studio/README.md")
        if t is None:
            return
        for piece in ("assembleDebug", "adb install", "gradle wrapper"):  # bundleRelease: check_play
            if piece not in t:
                self.fail("proj.android-studio/README.md", "does not say how to use '%s'" % piece)

    # --- the store's rules -------------------------------------------------------------------------

    def check_play(self):
        gw = "proj.android-studio/app/build.gradle"
        g = read(os.path.join(self.root, gw)) or ""
        for key in ("targetSdk", "compileSdk"):
            m = re.search(r"\b%s\s+(\d+)" % key, g)
            if m and int(m.group(1)) < MIN_TARGET_SDK:
                self.fail(gw, "%s %s is below %d, which the store requires" % (key, m.group(1), MIN_TARGET_SDK))
        top = read(os.path.join(self.root, "proj.android-studio/build.gradle")) or ""
        m = re.search(r"id\s+'com\.android\.application'\s+version\s+'([\d.]+)'", top)
        if m and tuple(int(x) for x in m.group(1).split(".")) < MIN_PLUGIN:
            self.fail("proj.android-studio/build.gradle", "the Android plugin %s is older than %s, the first "
                      "for API %d" % (m.group(1), ".".join(map(str, MIN_PLUGIN)), MIN_TARGET_SDK))
        ndk = re.search(r"ndkVersion\s+['\"](\d+)\.", g)
        cmake = read(getattr(self, "cmake_file", os.path.join(self.app, "app/jni/CMakeLists.txt"))) or ""
        has_flag = PAGE_SIZE_FLAG in re.sub(r"#[^\n]*", "", cmake)
        if not has_flag and not (ndk and int(ndk.group(1)) >= 28):
            self.fail(gw, "neither NDK r28 or later nor %s in the native build: the libraries would not "
                          "load on 16 KB page devices" % PAGE_SIZE_FLAG)
        if "minifyEnabled true" in g:
            self.check_keep_rules()

        mw = "proj.android-studio/app/src/main/AndroidManifest.xml"
        m = read(os.path.join(self.root, mw)) or ""
        app = re.search(r"<application\b(.*?)>", m, re.S)
        app_attrs = app.group(1) if app else ""
        if 'android:usesCleartextTraffic="true"' in m:
            self.fail(mw, "cleartext traffic is on (usesCleartextTraffic)")
        if not re.search(r'android:appCategory="game"', app_attrs):
            self.fail(mw, 'the application does not declare android:appCategory="game"')
        for perm in re.findall(r'<uses-permission(?:-sdk-\d+)?\b[^>]*android:name="([\w.]+)"', m):
            if FORBIDDEN_PERMISSIONS.search(perm.rsplit(".", 1)[-1]):
                self.fail(mw, "asks for %s, which a children's game must not" % perm)
        for attrs, body in re.findall(r"<activity\b(.*?)>(.*?)</activity>", m, re.S):
            if "android.intent.category.LAUNCHER" in body and 'android:exported="true"' not in attrs:
                self.fail(mw, "the launcher activity is not exported (android:exported=\"true\")")
            if "android.intent.category.LAUNCHER" in body:
                name = re.search(r'android:name="([\w.]+)"', attrs)
                if name:
                    cls = APP_ID + name.group(1) if name.group(1).startswith(".") else name.group(1)
                    self.check_back(cls, app_attrs)

        rw = "proj.android-studio/README.md"
        if "bundleRelease" not in (read(os.path.join(self.root, rw)) or ""):
            self.fail(rw, "does not say how to build the app bundle (bundleRelease) the store takes")

    def check_back(self, cls, app_attrs):
        where = "proj.android-studio/app/src/main/java/%s.java" % cls.replace(".", "/")
        text = read(os.path.join(self.app, "app/src/main/java", *cls.split(".")) + ".java") or ""
        code = re.sub(r"//[^\n]*|/\*.*?\*/", "", text, flags=re.S)
        if not re.search(r"\bregisterOnBackInvokedCallback\(", code):
            self.fail(where, "registers no OnBackInvokedCallback: from API 36 the back gesture closes the game")
        elif 'android:enableOnBackInvokedCallback="true"' not in app_attrs:
            self.fail("proj.android-studio/app/src/main/AndroidManifest.xml",
                      "the back callback is registered but enableOnBackInvokedCallback is not true (API 33-35)")
        back = re.search(r"void\s+onBackPressed\s*\(\s*\)\s*\{(.*?)\n\s*\}", code, re.S)
        if not back:
            self.fail(where, "has no onBackPressed: below API 33 the back key closes the game")
        elif "super.onBackPressed" in back.group(1):
            self.fail(where, "onBackPressed calls super: the back key closes the game")

    def check_keep_rules(self):
        where = "proj.android-studio/app/proguard-rules.pro"
        g = read(os.path.join(self.app, "app/build.gradle")) or ""
        rules = read(os.path.join(self.root, where))
        if rules is None or "'proguard-rules.pro'" not in g:
            self.fail(where, "minifying is on without the keep rules for the classes native code calls")
            return
        rules = re.sub(r"#[^\n]*", "", rules)
        for cls in sorted(getattr(self, "called_classes", ())):
            if not re.search(r"-keep(?:classmembers)?\s+class\s+%s\b" % re.escape(cls), rules):
                self.fail(where, "no -keep rule for %s, which native code calls: minifying would break it" % cls)
        if "native <methods>" not in rules:
            self.fail(where, "no rule keeping the native methods")

    def run(self):
        self.check_gradle()
        self.check_manifest()
        self.check_cmake()
        self.check_java_bridge()
        self.check_assets()
        self.check_readme()
        self.check_play()
        return self.problems


# --- self-check ------------------------------------------------------------------------------------

def fake_resources(checker, out):
    """A Resources tree holding exactly the files the game loads (empty sounds, sheets with a texture)."""
    for name in checker.files_the_game_loads():
        path = os.path.join(out, name if "/" in name else os.path.join("sd", name))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            if name.endswith(".plist") and not name.startswith("game_config/"):
                f.write("<plist><dict><key>metadata</key><dict><key>textureFileName</key>"
                        "<string>%s.png</string></dict></dict></plist>" % os.path.splitext(name)[0])
                open(os.path.join(os.path.dirname(path), os.path.splitext(name)[0] + ".png"), "w").close()


def edit(path, old, new):
    with open(path, encoding="utf-8") as f:
        t = f.read()
    if old not in t:
        raise SystemExit("self-check: %s no longer holds %r; update the planted mistake" % (path, old))
    with open(path, "w", encoding="utf-8") as f:
        f.write(t.replace(old, new, 1))


MISTAKES = [
    # (what, file to change, old text, new text, a piece of the expected complaint)
    ("another application id", "proj.android-studio/app/build.gradle",
     "applicationId 'com.quorvel.toyworkshop'", "applicationId 'com.quorvel.toys'", "applicationId is com.quorvel.toys"),
    ("landscape", "proj.android-studio/app/src/main/AndroidManifest.xml",
     'android:screenOrientation="portrait"', 'android:screenOrientation="landscape"', "not portrait only"),
    ("a minSdk too old for 64-bit", "proj.android-studio/app/build.gradle", "minSdk 21", "minSdk 16", "below 21"),
    ("an unknown ABI", "proj.android-studio/app/build.gradle", "'x86_64'", "'mips'", "unknown ABI mips"),
    ("sounds compressed", "proj.android-studio/app/build.gradle", "noCompress 'ogg', 'mp3'", "noCompress 'ogg'",
     "noCompress lacks mp3"),
    ("only part of the engine", "proj.android-studio/app/jni/CMakeLists.txt",
     "${GAME_ROOT}/engine/src/*.cpp", "${GAME_ROOT}/engine/src/core/*.cpp", "does not build engine/src/scene/"),
    ("a desktop backend", "proj.android-studio/app/jni/CMakeLists.txt",
     "add_subdirectory(${GAME_ROOT}/Classes game)",
     "add_subdirectory(${GAME_ROOT}/Classes game)\nadd_library(extra STATIC ${GAME_ROOT}/engine/platform/sdl2/SdlSound.cpp)",
     "desktop-only sdl2"),
    ("a stale source", "engine/platform/android/CMakeLists.txt",
     "OBJECT ${ANDROID_BACKEND_SOURCES})", "OBJECT ${ANDROID_BACKEND_SOURCES} ${CMAKE_CURRENT_SOURCE_DIR}/Gone.cpp)",
     "Gone.cpp, which does not exist"),
    ("a Java method with another signature", "proj.android-studio/app/src/main/java/com/quorvel/devicehelper/DeviceHelper.java",
     "public static boolean isSmallScreen()", "public static int isSmallScreen()", "isSmallScreen()Z"),
    ("a Java class in another package", "proj.android-studio/app/src/main/java/com/quorvel/toyworkshop/HttpFetcher.java",
     "package com.quorvel.toyworkshop;", "package com.quorvel.net;", "declares package com.quorvel.net"),
    ("a native method the Java side lacks", "proj.android-studio/app/src/main/java/com/quorvel/toyworkshop/EngineNative.java",
     "public static native void nativePause();", "", "nativePause()V"),
    ("a toy whose files are not built", "content/toys/toys.txt", "\nboat\n", "\nboat\nufo\n", "lacks ufo0.plist"),
    ("assets from elsewhere", "proj.android-studio/app/build.gradle",
     "'--out', outputDir", "'--out', cacheDir", "not the output of tools/content/build_content.py"),
    # The store's rules.
    ("a target below the store's", "proj.android-studio/app/build.gradle", "targetSdk 36", "targetSdk 35",
     "targetSdk 35 is below 36"),
    ("a compile SDK below the store's", "proj.android-studio/app/build.gradle", "compileSdk 36", "compileSdk 34",
     "compileSdk 34 is below 36"),
    ("a plugin too old for API 36", "proj.android-studio/build.gradle", "version '8.9.1'", "version '8.2.2'",
     "older than 8.9.1"),
    ("4 KB pages: an old NDK without the flag", [
        ("proj.android-studio/app/build.gradle", "ndkVersion '28.", "ndkVersion '26."),
        ("proj.android-studio/app/jni/CMakeLists.txt", "-Wl,-z,max-page-size=16384", "-Wl,-z,norelro")],
     "16 KB page devices"),
    ("a launcher that is not exported", "proj.android-studio/app/src/main/AndroidManifest.xml",
     'android:exported="true"', 'android:exported="false"', "launcher activity is not exported"),
    ("cleartext on", "proj.android-studio/app/src/main/AndroidManifest.xml",
     'android:usesCleartextTraffic="false"', 'android:usesCleartextTraffic="true"', "cleartext traffic is on"),
    ("not a game to the system", "proj.android-studio/app/src/main/AndroidManifest.xml",
     'android:appCategory="game"', 'android:appCategory="productivity"', 'appCategory="game"'),
    ("no back callback", "proj.android-studio/app/src/main/java/com/quorvel/toyworkshop/ToyWorkshopActivity.java",
     "getOnBackInvokedDispatcher().registerOnBackInvokedCallback(", "getOnBackInvokedDispatcher().toString(",
     "registers no OnBackInvokedCallback"),
    ("the back callback not enabled", "proj.android-studio/app/src/main/AndroidManifest.xml",
     'android:enableOnBackInvokedCallback="true"', "", "enableOnBackInvokedCallback is not true"),
    ("a back key that closes the game",
     "proj.android-studio/app/src/main/java/com/quorvel/toyworkshop/ToyWorkshopActivity.java",
     "EngineNative.nativeBack();  // never super", "super.onBackPressed();  //", "onBackPressed calls super"),
    ("no app bundle in the README", "proj.android-studio/README.md", "./gradlew bundleRelease",
     "./gradlew assembleRelease", "bundleRelease"),
    ("a class native code calls without a keep rule", "proj.android-studio/app/proguard-rules.pro",
     "-keep class com.quorvel.devicehelper.DeviceHelper {", "-keep class com.quorvel.devicehelper.Other {",
     "no -keep rule for com.quorvel.devicehelper.DeviceHelper"),
] + [
    ("the %s permission" % name, "proj.android-studio/app/src/main/AndroidManifest.xml",
     '<uses-permission android:name="android.permission.INTERNET" />',
     '<uses-permission android:name="android.permission.INTERNET" />\n'
     '    <uses-permission android:name="%s" />' % name, "asks for " + name)
    for name in ("android.permission.ACCESS_COARSE_LOCATION", "com.google.android.gms.permission.AD_ID",
                 "android.permission.READ_PHONE_STATE", "android.permission.ACCESS_WIFI_STATE")
]


def self_check(root):
    failures = []
    with tempfile.TemporaryDirectory(prefix="check_android_") as tmp:
        copy = os.path.join(tmp, "repo")
        for d in ("engine", "Classes", "proj.android-studio", "third_party", "proj.linux", "content/toys"):
            shutil.copytree(os.path.join(root, d), os.path.join(copy, d),
                            ignore=shutil.ignore_patterns("build", ".gradle", ".cxx"))
        res = os.path.join(tmp, "Resources")
        fake_resources(Checker(copy), res)
        baseline = Checker(copy, res).run()
        if baseline:
            failures.append("the untouched copy fails: " + "; ".join(baseline))
        # A missing asset is caught.
        missing = os.path.join(res, "sounds", "wrong.ogg")
        os.remove(missing)
        if not any("lacks sounds/wrong.ogg" in p for p in Checker(copy, res).run()):
            failures.append("a missing sounds/wrong.ogg went unnoticed")
        open(missing, "w").close()
        for mistake in MISTAKES:
            # (what, file, old, new, expected), or (what, [(file, old, new), ...], expected).
            what, edits, expected = (mistake[0], [mistake[1:4]], mistake[4]) if len(mistake) == 5 else mistake
            saved = {}
            for rel, old, new in edits:
                path = os.path.join(copy, rel)
                if path not in saved:
                    saved[path] = read(path)
                edit(path, old, new)
            problems = Checker(copy, res).run()
            if not any(expected in p for p in problems):
                failures.append("%s went unnoticed (expected '%s'; got: %s)" % (what, expected, "; ".join(problems) or "nothing"))
            for path, text in saved.items():
                with open(path, "w", encoding="utf-8") as f:
                    f.write(text)
    for f in failures:
        print("self-check FAILED: " + f)
    if not failures:
        print("self-check: %d planted mistakes and a missing asset, each caught" % len(MISTAKES))
    return 1 if failures else 0


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    ap.add_argument("--resources", help="the Resources folder the app packs (the content build's output)")
    ap.add_argument("--self-check", action="store_true", help="plant mistakes in a copy and expect each caught")
    args = ap.parse_args()
    if args.self_check:
        return self_check(os.path.abspath(args.root))
    problems = Checker(args.root, args.resources).run()
    for p in problems:
        print(p)
    if problems:
        print("%d problem(s) in the Android build" % len(problems))
        return 1
    print("the Android build is complete and consistent")
    return 0


if __name__ == "__main__":
    sys.exit(main())
