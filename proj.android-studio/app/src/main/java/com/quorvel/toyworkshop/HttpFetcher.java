package com.quorvel.toyworkshop;

import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.net.HttpURLConnection;
import java.net.MalformedURLException;
import java.net.SocketTimeoutException;
import java.net.URL;
import java.net.URLConnection;

/**
 * The Java half of the engine's HTTP transport: one GET on the calling thread (the engine's HTTP
 * worker) within the limits it is given. Redirects are followed here, one by one, so that each
 * target's scheme is checked and the count is kept. Plain Java (java.net only), so the same class
 * runs in the desktop tests.
 */
public final class HttpFetcher {
    private HttpFetcher() {}

    /** Sent instead of the platform's own, which names the device's model and system build. */
    static final String USER_AGENT = "ToyWorkshop/1.0";

    /** Whether the engine asked the exchange to stop (token: the address of its abort flag). */
    static native boolean nativeAborted(long token);

    /**
     * Fetches url. Returns the body (any status) with status[0] set, or null with error[0] saying why.
     */
    public static byte[] fetch(String url, int connectMs, int totalMs, int maxBytes, int maxRedirects,
                               boolean allowPlainHttp, long abortToken, int[] status, String[] error) {
        long deadline = System.nanoTime() + totalMs * 1_000_000L;
        String current = url;
        try {
            for (int redirects = 0; ; ++redirects) {
                URL target = new URL(current);
                String scheme = target.getProtocol();
                if (!"https".equals(scheme) && !(allowPlainHttp && "http".equals(scheme))) {
                    error[0] = "refused: " + scheme + " is not allowed (" + current + ")";
                    return null;
                }
                URLConnection opened = target.openConnection();
                if (!(opened instanceof HttpURLConnection)) {
                    error[0] = "refused: not an HTTP address (" + current + ")";
                    return null;
                }
                HttpURLConnection connection = (HttpURLConnection) opened;
                try {
                    connection.setInstanceFollowRedirects(false);
                    connection.setUseCaches(false);
                    connection.setConnectTimeout(Math.max(1, Math.min(connectMs, remainingMs(deadline))));
                    connection.setReadTimeout(Math.max(1, remainingMs(deadline)));
                    connection.setRequestMethod("GET");
                    connection.setRequestProperty("User-Agent", USER_AGENT);
                    int code = connection.getResponseCode();
                    if (code >= 300 && code < 400 && code != 304) {
                        String location = connection.getHeaderField("Location");
                        if (location == null) {
                            status[0] = code;
                            return readBody(connection, maxBytes, deadline, abortToken, error);
                        }
                        if (redirects >= maxRedirects) {
                            error[0] = "too many redirects (more than " + maxRedirects + ")";
                            return null;
                        }
                        current = new URL(target, location).toString();
                        continue;
                    }
                    status[0] = code;
                    return readBody(connection, maxBytes, deadline, abortToken, error);
                } finally {
                    connection.disconnect();
                }
            }
        } catch (MalformedURLException e) {
            error[0] = "bad address: " + e.getMessage();
        } catch (SocketTimeoutException e) {
            error[0] = "timed out: " + e.getMessage();
        } catch (IOException | RuntimeException e) {
            error[0] = e.toString();
        }
        return null;
    }

    /** The body length a Content-Length value declares, or -1 when it is absent or not a length. */
    static long declaredLength(String header) {
        if (header == null) {
            return -1;
        }
        String digits = header.trim();
        if (digits.isEmpty() || digits.length() > 18) {
            return -1;  // more than 18 digits could overflow a long, and is no body anyone sends
        }
        long value = 0;
        for (int i = 0; i < digits.length(); ++i) {
            char c = digits.charAt(i);
            if (c < '0' || c > '9') {
                return -1;
            }
            value = value * 10 + (c - '0');
        }
        return value;
    }

    private static int remainingMs(long deadline) {
        long left = (deadline - System.nanoTime()) / 1_000_000L;
        return (int) Math.max(0, Math.min(Integer.MAX_VALUE, left));
    }

    private static byte[] readBody(HttpURLConnection connection, int maxBytes, long deadline, long abortToken,
                                   String[] error) throws IOException {
        // Read from the header itself: getContentLengthLong needs API 24, and getContentLength
        // overflows past 2 GB.
        long declared = declaredLength(connection.getHeaderField("Content-Length"));
        if (declared > maxBytes) {
            error[0] = "the body is larger than the cap of " + maxBytes + " bytes";
            return null;
        }
        InputStream in;
        try {
            in = connection.getInputStream();
        } catch (IOException e) {
            in = connection.getErrorStream();  // a 4xx or 5xx answer: its body, if any
        }
        ByteArrayOutputStream out = new ByteArrayOutputStream();
        if (in == null) {
            return out.toByteArray();
        }
        try {
            byte[] buffer = new byte[16 * 1024];
            for (;;) {
                if (nativeAborted(abortToken)) {
                    error[0] = "aborted: the HTTP client is shutting down";
                    return null;
                }
                int left = remainingMs(deadline);
                if (left <= 0) {
                    error[0] = "timed out: the whole exchange took longer than allowed";
                    return null;
                }
                int n = in.read(buffer);
                if (n < 0) {
                    return out.toByteArray();
                }
                if (out.size() + n > maxBytes) {
                    error[0] = "the body is larger than the cap of " + maxBytes + " bytes";
                    return null;
                }
                out.write(buffer, 0, n);
            }
        } finally {
            in.close();
        }
    }
}
