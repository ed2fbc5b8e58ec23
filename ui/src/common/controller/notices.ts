// The page's bus of in-app notices.
import { validNotice } from "./checks";
import type { Notice } from "./types";
import { callEach } from "./listeners";

export type NoticeInput = Omit<Notice, "id"> & { id?: string };

export interface NoticeBus {
  onNotice(listener: (notice: Notice) => void): () => void;
  /** Returns whether the notice was valid and delivered. */
  publish(notice: NoticeInput): boolean;
}

export function createNoticeBus(): NoticeBus {
  const listeners = new Set<(notice: Notice) => void>();
  let counter = 0;
  return {
    onNotice(listener) {
      listeners.add(listener);
      return () => void listeners.delete(listener);
    },
    publish(input) {
      const notice = { ...input, id: input.id ?? "" };
      if (notice.id === "") {
        counter += 1;
        notice.id = `ui-${counter}`;
      }
      if (!validNotice(notice)) return false;
      const frozen: Notice = {
        id: notice.id,
        key: notice.key,
        title: notice.title,
        detail: notice.detail,
        category: notice.category,
        kind: notice.kind,
      };
      callEach(listeners, frozen);
      return true;
    },
  };
}

export const notices = createNoticeBus();
