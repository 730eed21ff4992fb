package com.quorvel.toytest;

import com.sun.net.httpserver.HttpExchange;
import com.sun.net.httpserver.HttpServer;
import com.sun.net.httpserver.HttpsConfigurator;
import com.sun.net.httpserver.HttpsServer;
import java.io.FileInputStream;
import java.io.IOException;
import java.io.OutputStream;
import java.net.InetSocketAddress;
import java.security.KeyStore;
import java.util.concurrent.Executors;
import javax.net.ssl.KeyManagerFactory;
import javax.net.ssl.SSLContext;

/** A loopback HTTP server for the transport's tests. start() returns its port. */
public final class TestServer {
    private TestServer() {}

    public static int start() throws IOException {
        HttpServer server = HttpServer.create(new InetSocketAddress("127.0.0.1", 0), 0);
        server.setExecutor(Executors.newCachedThreadPool(r -> {
            Thread t = new Thread(r);
            t.setDaemon(true);
            return t;
        }));
        server.createContext("/ok", e -> answer(e, 200, "hello".getBytes(), false));
        server.createContext("/agent", e -> {
            String agent = e.getRequestHeaders().getFirst("User-Agent");
            answer(e, 200, (agent == null ? "" : agent).getBytes(), false);
        });
        server.createContext("/missing", e -> answer(e, 404, "nope".getBytes(), false));
        server.createContext("/big", e -> answer(e, 200, new byte[2000], false));
        server.createContext("/bigchunked", e -> answer(e, 200, new byte[2000], true));
        server.createContext("/hop/", e -> {
            int left = Integer.parseInt(e.getRequestURI().getPath().substring(5));
            if (left == 0) {
                answer(e, 200, "arrived".getBytes(), false);
            } else {
                e.getResponseHeaders().add("Location", "/hop/" + (left - 1));
                answer(e, 302, new byte[0], false);
            }
        });
        server.createContext("/slow", e -> {
            try {
                Thread.sleep(3000);
            } catch (InterruptedException ignored) {
            }
            answer(e, 200, "late".getBytes(), false);
        });
        server.start();
        return server.getAddress().getPort();
    }

    /** An HTTPS server on loopback with the self-signed key in the PKCS12 file (password "toytest"). */
    public static int startTls(String keyStorePath) throws Exception {
        char[] password = "toytest".toCharArray();
        KeyStore keys = KeyStore.getInstance("PKCS12");
        try (FileInputStream in = new FileInputStream(keyStorePath)) {
            keys.load(in, password);
        }
        KeyManagerFactory managers = KeyManagerFactory.getInstance(KeyManagerFactory.getDefaultAlgorithm());
        managers.init(keys, password);
        SSLContext tls = SSLContext.getInstance("TLS");
        tls.init(managers.getKeyManagers(), null, null);
        HttpsServer server = HttpsServer.create(new InetSocketAddress("127.0.0.1", 0), 0);
        server.setHttpsConfigurator(new HttpsConfigurator(tls));
        server.createContext("/ok", e -> answer(e, 200, "hello".getBytes(), false));
        server.start();
        return server.getAddress().getPort();
    }

    private static void answer(HttpExchange e, int status, byte[] body, boolean chunked) throws IOException {
        e.sendResponseHeaders(status, chunked ? 0 : (body.length == 0 ? -1 : body.length));
        try (OutputStream out = e.getResponseBody()) {
            out.write(body);
        }
    }
}
