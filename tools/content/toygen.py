"""Toy descriptions (content/toys/<name>.py) to pictures and configuration."""

import os


def load_toys(src):
    root = os.path.join(src, "toys")
    if not os.path.isdir(root):
        print("content: no %s: toys skipped" % root, flush=True)
        return []
    return []
