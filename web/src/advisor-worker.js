// The advisor's worker: solves the value table for the page's hints off the page's thread and
// hands back the table file's bytes. It solves once per message and is ended by the page.
'use strict';

importScripts('advisor.js');

const kTablePath = '/advisor-game.table';

onmessage = async () => {
  try {
    const advisor = await createAdvisor();
    if (!advisor.ccall('pentoro_advisor_solve', 'number', ['string'], [kTablePath]))
      throw new Error('the solved table could not be written');
    const bytes = advisor.FS.readFile(kTablePath);
    postMessage({bytes}, [bytes.buffer]);
  } catch (error) {
    postMessage({error: String(error)});
  }
};
