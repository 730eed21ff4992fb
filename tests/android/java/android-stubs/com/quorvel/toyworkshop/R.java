package com.quorvel.toyworkshop;

// What the resource compiler generates from app/src/main/res: the ids the activity uses.
public final class R {
    public static final class string {
        public static final int app_name = 0x7f010000;
        public static final int message_host = 0x7f010001;
    }
}
