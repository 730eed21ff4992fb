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

    private static int remainingMs(long deadline) {
        long left = (deadline - System.nanoTime()) / 1_000_000L;
        return (int) Math.max(0, Math.min(Integer.MAX_VALUE, left));
    }

    private static byte[] readBody(HttpURLConnection connection, int maxBytes, long deadline, long abortToken,
                                   String[] error) throws IOException {
        long declared = connection.getContentLengthLong();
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
